// Calling a script function by format text against the same call written with the plain C API, and
// the JSON <-> table conversions on a document of about 1 MB.
//
//   build/<dir>/bench/script_bench --benchmark_filter='Call'     (BM_CallRatio reports the ratio)
#include <benchmark/benchmark.h>

// This program replaces the global operator new/delete with counting malloc/free pairs.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include <json/value.h>
#include <tolua++.h>

#include "bench/BenchFigures.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "Classes/script/LuaUtil.h"
#include "engine/script/ScriptEngine.h"

namespace {

std::atomic<long> g_allocations{0};

struct Host {
    LuaManage* host;
    lua_State* L;
    LuaArray* result;
    Host() {
        host = LuaManage::sharedHD(true);
        L = host->state();
        result = new LuaArray();
        host->engine()->pushObject(result, "LuaArray");
        lua_setglobal(L, "theResult");
        luaL_dostring(L, "function f(s) return theResult end");
    }
};

Host& host() {
    static Host h;
    return h;
}

void BM_CallByFormat(benchmark::State& state) {
    Host& h = host();
    lune::Object* out = nullptr;
    const long before = g_allocations.load();
    for (auto _ : state) {
        h.host->cppCallLuaFun("f", "%s%:%o", "hello", &out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocs/call"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
    if (out != h.result) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallByFormat);

// The same call through the typed front end.
void BM_CallTyped(benchmark::State& state) {
    Host& h = host();
    lune::Object* out = nullptr;
    const long before = g_allocations.load();
    for (auto _ : state) {
        out = h.host->callScriptFor<lune::Object*>("f", "hello").value_or(nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocs/call"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
    if (out != h.result) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallTyped);

// The same call by hand: look the function up, push the text, call, take the userdata's object.
void BM_CallRaw(benchmark::State& state) {
    Host& h = host();
    lua_State* L = h.L;
    lune::Object* out = nullptr;
    for (auto _ : state) {
        lua_settop(L, 0);
        lua_getglobal(L, "f");
        lua_pushstring(L, "hello");
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TUSERDATA) {
            out = static_cast<lune::Object*>(*static_cast<void**>(lua_touserdata(L, -1)));
        }
        benchmark::DoNotOptimize(out);
    }
    if (out != h.result) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallRaw);

// The hand-written call with the checks the format call makes: a function under the name, a result
// of the script type "Object" (tolua's own check).
void rawChecked(lua_State* L, lune::Object*& out) {
    lua_settop(L, 0);
    lua_getglobal(L, "f");
    if (!lua_isfunction(L, -1)) return;
    lua_pushstring(L, "hello");
    if (lua_pcall(L, 1, 1, 0) != 0) return;
    tolua_Error err;
    if (lua_isnil(L, 1)) out = nullptr;
    else if (tolua_isusertype(L, 1, "Object", 0, &err)) out = static_cast<lune::Object*>(tolua_tousertype(L, 1, nullptr));
}

void BM_CallRawChecked(benchmark::State& state) {
    Host& h = host();
    lune::Object* out = nullptr;
    for (auto _ : state) {
        rawChecked(h.L, out);
        benchmark::DoNotOptimize(out);
    }
    if (out != h.result) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallRawChecked);

// About 1 MB of JSON: records with texts, integers, reals, flags and a nested array.
Json::Value makeDocument() {
    Json::Value doc(Json::arrayValue);
    for (int i = 0; i < 6500; ++i) {
        Json::Value r(Json::objectValue);
        r["id"] = i;
        r["name"] = "role_" + std::to_string(i) + "_name";
        r["attack"] = 1200.5 + i;
        r["alive"] = (i % 2) == 0;
        Json::Value skills(Json::arrayValue);
        for (int k = 0; k < 4; ++k) skills.append(i * 10 + k);
        r["skills"] = skills;
        r["info"] = "a description of some length for this role";
        doc.append(r);
    }
    return doc;
}

std::size_t documentBytes(const Json::Value& doc) {
    static const std::size_t bytes = doc.toStyledString().size();
    return bytes;
}

void BM_JsonToTable(benchmark::State& state) {
    Host& h = host();
    static const Json::Value doc = makeDocument();
    for (auto _ : state) {
        lua_settop(h.L, 0);
        h.host->pushTable(h.L, doc);
        lua_settop(h.L, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentBytes(doc)));
    state.counters["doc_bytes"] = static_cast<double>(documentBytes(doc));
}
BENCHMARK(BM_JsonToTable)->Unit(benchmark::kMillisecond);

void BM_TableToJson(benchmark::State& state) {
    Host& h = host();
    static const Json::Value doc = makeDocument();
    lua_settop(h.L, 0);
    h.host->pushTable(h.L, doc);
    const int ref = luaL_ref(h.L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(h.L, LUA_REGISTRYINDEX, ref);
        Json::Value back = LuaUtil::analyticalTable(h.L, true);
        benchmark::DoNotOptimize(back);
    }
    luaL_unref(h.L, LUA_REGISTRYINDEX, ref);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentBytes(doc)));
}
BENCHMARK(BM_TableToJson)->Unit(benchmark::kMillisecond);

// The figure itself: the two call forms (and the hand-written call with the same checks) in turn
// within each iteration, a batch of calls each, so that whatever else the machine does weighs on
// all alike. "ratio" is the format call's time over the raw call's.
void BM_CallRatio(benchmark::State& state) {
    Host& h = host();
    constexpr int kBatch = 2000;
    using Clock = std::chrono::steady_clock;
    lune::Object* out = nullptr;
    double byFormat = 0, raw = 0, checked = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) h.host->cppCallLuaFun("f", "%s%:%o", "hello", &out);
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            lua_settop(h.L, 0);
            lua_getglobal(h.L, "f");
            lua_pushstring(h.L, "hello");
            if (lua_pcall(h.L, 1, 1, 0) == 0 && lua_type(h.L, -1) == LUA_TUSERDATA)
                out = static_cast<lune::Object*>(*static_cast<void**>(lua_touserdata(h.L, -1)));
        }
        const auto t2 = Clock::now();
        for (int i = 0; i < kBatch; ++i) rawChecked(h.L, out);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(out);
        byFormat += std::chrono::duration<double, std::nano>(t1 - t0).count();
        raw += std::chrono::duration<double, std::nano>(t2 - t1).count();
        checked += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    if (out != h.result) state.SkipWithError("wrong result");
    const double calls = double(state.iterations()) * kBatch;
    state.counters["by_format_ns"] = bench::fixed(byFormat / calls);
    state.counters["raw_ns"] = bench::fixed(raw / calls);
    state.counters["raw_checked_ns"] = bench::fixed(checked / calls);
    state.counters["ratio"] = bench::fixed(raw > 0 ? byFormat / raw : 0);
    state.counters["ratio_to_checked"] = bench::fixed(checked > 0 ? byFormat / checked : 0);
    state.counters["goal_ratio"] = bench::fixed(1.3);
}
BENCHMARK(BM_CallRatio)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
