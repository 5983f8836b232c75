// Binding helpers: every argument and result kind is converted here, once, and a class's script
// type is then a table of one-line entries:
//
//     const lune::script::Binding kArray[] = {
//         LUNE_NEW(LuaArray), LUNE_CLASS_FN(LuaArray, create), LUNE_METHOD(LuaArray, count),
//         LUNE_METHOD(ModelBase, setAttack, false),   // trailing default: the flag may be left out
//     };
//     lune::script::registerClass(L, "LuaArray", "Object", kArray);
//
// A method checks, in order: self of the type (or derived), else the script error
// "#ferror in function '<Class>_<method>'."; self still alive, else "invalid 'cobj' in function
// '<Class>_<method>'"; the argument count, else the log line "<method> has wrong number of
// arguments: <n>, was expecting <min> \n"; then converts each argument and runs the operation.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <json/value.h>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/script/ScriptEngine.h"
#include "engine/script/ScriptJson.h"

namespace lune::script {

// The script type name of a native class; specialise with LUNE_SCRIPT_TYPE.
template <class T>
struct TypeName;
template <>
struct TypeName<Object> {
    static constexpr const char* value = "Object";
};

#define LUNE_SCRIPT_TYPE(Cls, Name)                  \
    template <>                                      \
    struct lune::script::TypeName<Cls> {             \
        static constexpr const char* value = Name;   \
    }

// A text usable as a trailing default: LUNE_METHOD(C, m, lune::script::Text{""}).
template <std::size_t N>
struct Text {
    char chars[N];
    constexpr Text(const char (&s)[N]) {  // NOLINT: implicit by design
        for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
    }
};

// Trailing defaults are template arguments: whole numbers, flags and Text. A real default is
// written as a whole number (1 for 1.0); floating-point template arguments are not portable.

// One entry of a binding table.
struct Binding {
    const char* name;
    lua_CFunction fn;
};

// What a thunk knows about itself (its closure's upvalue).
struct BindingInfo {
    std::string binding;  // "<Class>_<method>"
    const char* name;     // the method name
    const char* cls;      // the class's script type name
};

// Registers (or extends) a script type and its methods.
void registerClass(lua_State* L, const char* name, const char* base, const Binding* entries, std::size_t count);
template <std::size_t N>
void registerClass(lua_State* L, const char* name, const char* base, const Binding (&entries)[N]) {
    registerClass(L, name, base, entries, N);
}
// Registers a global native function.
void registerFunction(lua_State* L, const char* name, lua_CFunction fn);

const BindingInfo& currentInfo(lua_State* L);
// The script errors of the binding layer (they do not return).
[[noreturn]] void raiseWrongType(lua_State* L, int index, const char* type, bool classFunction);
[[noreturn]] void raiseMissingObject(lua_State* L);
// The log line of a wrong argument count; classFunction selects the class-function form.
void logWrongCount(const char* name, int given, int expected, bool classFunction);
void logConversion(lua_State* L, int index, const char* expected);
void logInvalidNativeObject();
// Whether the value at index is the script type table `type` itself (or one derived from it).
bool isTypeTable(lua_State* L, int index, const char* type);

// A script number as an integer: truncated toward zero, held inside the type's range, NaN as 0.
template <class T>
T numberTo(double d) {
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    return d != d ? T{} : d <= lo ? std::numeric_limits<T>::lowest()
                                  : d >= hi ? std::numeric_limits<T>::max() : static_cast<T>(d);
}
inline int toInt(lua_State* L, int index) { return numberTo<int>(lua_tonumber(L, index)); }

// ---- Value kinds ----
template <class T, class = void>
struct Value;

template <class T>
struct Value<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kind = "number";
    static bool check(lua_State* L, int i, T& out) {
        if (!lua_isnumber(L, i)) return false;
        const double d = lua_tonumber(L, i);
        if constexpr (std::is_integral_v<T>) {
            out = numberTo<T>(d);
        } else {
            out = static_cast<T>(d);
        }
        return true;
    }
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <>
struct Value<bool> {
    static constexpr const char* kind = "boolean";
    static bool check(lua_State* L, int i, bool& out) {
        if (!lua_isboolean(L, i) && !lua_isnil(L, i)) return false;
        out = lua_toboolean(L, i) != 0;
        return true;
    }
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
};

template <>
struct Value<std::string> {
    static constexpr const char* kind = "string";
    static bool check(lua_State* L, int i, std::string& out) {
        if (!lua_isstring(L, i)) return false;
        std::size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        out.assign(s, n);
        return true;
    }
    static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Value<std::string_view> {
    static constexpr const char* kind = "string";
    // The view points into the script's string, which stays on the stack for the call.
    static bool check(lua_State* L, int i, std::string_view& out) {
        if (!lua_isstring(L, i)) return false;
        std::size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        out = std::string_view(s, n);
        return true;
    }
    static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Value<const char*> {
    static constexpr const char* kind = "string";
    static bool check(lua_State* L, int i, const char*& out) {
        if (!lua_isstring(L, i)) return false;
        out = lua_tostring(L, i);
        return true;
    }
    static void push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v); else lua_pushnil(L);
    }
};

bool readNumberField(lua_State* L, int table, const char* key, float& out);

template <>
struct Value<Point> {
    static constexpr const char* kind = "point table";
    static bool check(lua_State* L, int i, Point& out) {
        return lua_istable(L, i) && readNumberField(L, i, "x", out.x) && readNumberField(L, i, "y", out.y);
    }
    static void push(lua_State* L, Point p);
};

template <>
struct Value<Size> {
    static constexpr const char* kind = "size table";
    static bool check(lua_State* L, int i, Size& out) {
        return lua_istable(L, i) && readNumberField(L, i, "width", out.width) &&
               readNumberField(L, i, "height", out.height);
    }
    static void push(lua_State* L, Size s);
};

template <>
struct Value<Rect> {
    static constexpr const char* kind = "rect table";
    static bool check(lua_State* L, int i, Rect& out) {
        return lua_istable(L, i) && readNumberField(L, i, "x", out.origin.x) &&
               readNumberField(L, i, "y", out.origin.y) && readNumberField(L, i, "width", out.size.width) &&
               readNumberField(L, i, "height", out.size.height);
    }
    static void push(lua_State* L, const Rect& r);
};

template <>
struct Value<Rgb> {
    static constexpr const char* kind = "colour table";
    static bool check(lua_State* L, int i, Rgb& out);
    static void push(lua_State* L, Rgb c);
};

template <>
struct Value<Rgba> {
    static constexpr const char* kind = "colour table";
    static bool check(lua_State* L, int i, Rgba& out);
    static void push(lua_State* L, Rgba c);
};

// JSON values travel as tables (see ScriptJson.h); a non-table pushes nil.
template <>
struct Value<Json::Value> {
    static constexpr const char* kind = "table";
    static bool check(lua_State* L, int i, Json::Value& out) {
        if (!lua_istable(L, i)) return false;
        lua_pushvalue(L, i);
        out = tableToJson(L, true);
        return true;
    }
    static void push(lua_State* L, const Json::Value& v) {
        if (!pushJsonTable(L, v)) lua_pushnil(L);
    }
};

// Objects of a script type or of a type derived from it. A nil is logged as "Invalid Native Object"
// and passed on as none; so is a script value whose object was destroyed.
template <class T>
struct Value<T*, std::enable_if_t<std::is_base_of_v<Object, std::remove_const_t<T>>>> {
    using U = std::remove_const_t<T>;
    static constexpr const char* kind = TypeName<U>::value;
    static bool check(lua_State* L, int i, T*& out) {
        if (lua_isnoneornil(L, i)) {
            logInvalidNativeObject();
            out = nullptr;
            return true;
        }
        if (!ScriptEngine::isObjectOfType(L, i, TypeName<U>::value)) return false;
        Object* o = ScriptEngine::toObject(L, i);
        if (!o) logInvalidNativeObject();
        out = static_cast<U*>(o);
        return true;
    }
    static void push(lua_State*, T* v) {
        ScriptEngine::instance()->pushObject(const_cast<U*>(v), TypeName<U>::value);
    }
};

template <class T>
using Stored = std::remove_cv_t<std::remove_reference_t<T>>;

// ---- Signatures ----
template <class F>
struct Signature;
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<Stored<A>...>;
    static constexpr int arity = sizeof...(A);
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Class = void;
    using Result = R;
    using Args = std::tuple<Stored<A>...>;
    static constexpr int arity = sizeof...(A);
};

template <std::size_t K, auto First, auto... Rest>
constexpr auto nthValue() {
    if constexpr (K == 0) return First;
    else return nthValue<K - 1, Rest...>();
}

template <class T, auto D>
T defaultValue() {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                  std::is_same_v<T, const char*>) {
        return T(D.chars);
    } else {
        return static_cast<T>(D);
    }
}

// Reads the arguments from stack position `first`; the left-out trailing ones take the defaults.
template <class Tuple, auto... Defs>
struct ArgReader {
    static constexpr int N = std::tuple_size_v<Tuple>;
    static constexpr int D = sizeof...(Defs);
    static_assert(D <= N, "more defaults than arguments");

    template <std::size_t I>
    static bool readOne(lua_State* L, int first, int given, Tuple& args) {
        using T = std::tuple_element_t<I, Tuple>;
        if (static_cast<int>(I) < given) {
            if (!Value<T>::check(L, first + static_cast<int>(I), std::get<I>(args))) {
                logConversion(L, first + static_cast<int>(I), Value<T>::kind);
                return false;
            }
            return true;
        }
        constexpr std::size_t kDef = I - (N - D);
        std::get<I>(args) = pick<T, kDef>();
        return true;
    }
    template <class T, std::size_t K>
    static T pick() {
        if constexpr (K < sizeof...(Defs)) {
            return defaultValue<T, nthValue<K, Defs...>()>();
        } else {
            return T{};
        }
    }
    template <std::size_t... I>
    static bool readAll(lua_State* L, int first, int given, Tuple& args, std::index_sequence<I...>) {
        (void)L, (void)first, (void)given, (void)args;
        return (readOne<I>(L, first, given, args) && ...);
    }
    static bool read(lua_State* L, int first, int given, Tuple& args) {
        return readAll(L, first, given, args, std::make_index_sequence<N>());
    }
};

template <class R>
int pushResult(lua_State* L, R&& r) {
    Value<Stored<R>>::push(L, std::forward<R>(r));
    return 1;
}

// ---- Thunks ----
// What every bound method does before it runs: self of the type and alive, the argument count in
// range, the arguments read; then the call, its result pushed.
template <class C, class Args, class Result, class Reader, class Call>
int callOnSelf(lua_State* L, Call call) {
    if (!ScriptEngine::isObjectOfType(L, 1, TypeName<C>::value)) raiseWrongType(L, 1, TypeName<C>::value, false);
    C* self = static_cast<C*>(ScriptEngine::toObject(L, 1));
    if (!self) raiseMissingObject(L);
    const int given = lua_gettop(L) - 1;
    if (given < Reader::N - Reader::D || given > Reader::N) {
        logWrongCount(currentInfo(L).name, given, Reader::N - Reader::D, false);
        return 0;
    }
    Args args;
    if (!Reader::read(L, 2, given, args)) return 0;
    if constexpr (std::is_void_v<Result>) {
        std::apply([&](auto&&... a) { call(self, a...); }, args);
        return 0;
    } else {
        return pushResult(L, std::apply([&](auto&&... a) -> decltype(auto) { return call(self, a...); }, args));
    }
}

template <auto Fn, auto... Defs>
int methodThunk(lua_State* L) {
    using Sig = Signature<decltype(Fn)>;
    using C = typename Sig::Class;
    return callOnSelf<C, typename Sig::Args, typename Sig::Result, ArgReader<typename Sig::Args, Defs...>>(
        L, [](C* self, auto&&... a) -> decltype(auto) { return (self->*Fn)(a...); });
}

// A method written as a free function of the object (an adapter over operations the class names
// differently): R fn(C* self, A...).
template <class F>
struct AdapterSignature;
template <class C, class R, class... A>
struct AdapterSignature<R (*)(C*, A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<Stored<A>...>;
};

template <auto Fn, auto... Defs>
int adapterThunk(lua_State* L) {
    using Sig = AdapterSignature<decltype(Fn)>;
    using C = typename Sig::Class;
    return callOnSelf<C, typename Sig::Args, typename Sig::Result, ArgReader<typename Sig::Args, Defs...>>(
        L, [](C* self, auto&&... a) -> decltype(auto) { return Fn(self, a...); });
}

// A class function: called on the type itself (Type:fn(...)).
template <class C, auto Fn, auto... Defs>
int classThunk(lua_State* L) {
    using Sig = Signature<decltype(Fn)>;
    using Args = typename Sig::Args;
    using Reader = ArgReader<Args, Defs...>;
    if (!isTypeTable(L, 1, TypeName<C>::value)) raiseWrongType(L, 1, TypeName<C>::value, true);
    const int given = lua_gettop(L) - 1;
    if (given < Reader::N - Reader::D || given > Reader::N) {
        logWrongCount(currentInfo(L).name, given, Reader::N - Reader::D, true);
        return 0;
    }
    Args args;
    if (!Reader::read(L, 2, given, args)) return 0;
    if constexpr (std::is_void_v<typename Sig::Result>) {
        std::apply([](auto&&... a) { Fn(a...); }, args);
        return 0;
    } else {
        return pushResult(L, std::apply([](auto&&... a) -> decltype(auto) { return Fn(a...); }, args));
    }
}

// A class whose constructor hands the new object to an owner that later drops the creating
// reference itself (a registry of singletons) says so with
//   static constexpr bool kCreatingReferenceOwned = true;
// "new" then leaves that reference to the owner instead of autoreleasing it too.
template <class C>
concept CreatingReferenceOwned = requires { requires C::kCreatingReferenceOwned; };

// "new": the plain constructor, autoreleased (or left to its owner, above).
template <class C>
int newThunk(lua_State* L) {
    if (!isTypeTable(L, 1, TypeName<C>::value)) raiseWrongType(L, 1, TypeName<C>::value, true);
    const int given = lua_gettop(L) - 1;
    if (given != 0) {
        logWrongCount(TypeName<C>::value, given, 0, false);
        return 0;
    }
    C* obj = new C();
    if constexpr (!CreatingReferenceOwned<C>) obj->autorelease();
    ScriptEngine::instance()->pushObject(obj, TypeName<C>::value);
    return 1;
}

// For hand-written methods: the checked self (raises the binding errors) and the argument count.
template <class C>
C* checkSelf(lua_State* L) {
    if (!ScriptEngine::isObjectOfType(L, 1, TypeName<C>::value)) raiseWrongType(L, 1, TypeName<C>::value, false);
    C* self = static_cast<C*>(ScriptEngine::toObject(L, 1));
    if (!self) raiseMissingObject(L);
    return self;
}
bool checkCount(lua_State* L, int given, int expected);

// ---- Global native functions ----
// A global function is a plain C++ function in a table entry (LUNE_FUNCTION). Its arguments are
// read by position, except that a one-argument function reads the last argument it is given; a
// missing trailing argument takes its default. An argument of the wrong kind is refused with the
// log line "[LUA ERROR] <name> - arg0 is must to be <kind>" (string, int, float or table), or
// "Invalid Native Object" for an object, and the function then returns nothing. Two wrappers
// change that for one argument: Lenient<T> reads anything else as T's empty value, and Quiet<T>
// makes the function return nothing without a log line.

template <class T>
struct Lenient {
    T value{};
};
template <class T>
struct Quiet {
    T value{};
};
// An engine object of class T, whatever script type it was handed out with (scripts get many
// objects as "Object" and need not cast them).
template <class T>
struct Native {
    T* value = nullptr;
};

template <class T>
constexpr const char* functionKind() {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> || std::is_same_v<T, const char*>) {
        return "string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (std::is_integral_v<T>) {
        return "int";
    } else if constexpr (std::is_floating_point_v<T>) {
        return "float";
    } else if constexpr (std::is_same_v<T, Json::Value>) {
        return "table";
    } else {
        return nullptr;
    }
}

enum class ArgRead { Ok, Refused, Silent };

template <class T>
struct FunctionArg {
    static constexpr const char* kind = functionKind<T>();
    static ArgRead read(lua_State* L, int i, bool present, T& out) {
        return present && Value<T>::check(L, i, out) ? ArgRead::Ok : ArgRead::Refused;
    }
};
template <class T>
struct FunctionArg<Lenient<T>> {
    static constexpr const char* kind = functionKind<T>();
    static ArgRead read(lua_State* L, int i, bool present, Lenient<T>& out) {
        bool ok = present;
        if constexpr (std::is_same_v<T, std::string>) {
            ok = ok && lua_type(L, i) == LUA_TSTRING;  // a number is no text here
        } else if constexpr (std::is_same_v<T, bool>) {
            ok = ok && lua_isboolean(L, i);
        }
        if (!ok || !Value<T>::check(L, i, out.value)) out.value = T{};
        return ArgRead::Ok;
    }
};
template <class T>
struct FunctionArg<Quiet<T>> {
    static constexpr const char* kind = functionKind<T>();
    static ArgRead read(lua_State* L, int i, bool present, Quiet<T>& out) {
        return present && Value<T>::check(L, i, out.value) ? ArgRead::Ok : ArgRead::Silent;
    }
};
template <class T>
struct FunctionArg<Native<T>> {
    static constexpr const char* kind = nullptr;
    static ArgRead read(lua_State* L, int i, bool present, Native<T>& out) {
        out.value = present && ScriptEngine::isObjectOfType(L, i, "Object") ? dynamic_cast<T*>(ScriptEngine::toObject(L, i))
                                                                             : nullptr;
        return out.value ? ArgRead::Ok : ArgRead::Refused;
    }
};

// The pattern log of a refused argument (kind null: an object).
void logRefusedArgument(lua_State* L, const char* kind);

template <class Tuple, auto... Defs>
struct FunctionArgReader {
    static constexpr int N = std::tuple_size_v<Tuple>;
    static constexpr int D = sizeof...(Defs);
    static_assert(D <= N, "more defaults than arguments");

    template <std::size_t I>
    static ArgRead readOne(lua_State* L, int first, int given, Tuple& args) {
        using T = std::tuple_element_t<I, Tuple>;
        const bool present = static_cast<int>(I) < given;
        if (!present && static_cast<int>(I) >= N - D) {
            std::get<I>(args) = ArgReader<Tuple, Defs...>::template pick<T, I - (N - D)>();
            return ArgRead::Ok;
        }
        const ArgRead r = FunctionArg<T>::read(L, first + static_cast<int>(I), present, std::get<I>(args));
        if (r == ArgRead::Refused) logRefusedArgument(L, FunctionArg<T>::kind);
        return r;
    }
    template <std::size_t... I>
    static bool readAll(lua_State* L, int first, int given, Tuple& args, std::index_sequence<I...>) {
        (void)L, (void)first, (void)given, (void)args;
        return ((readOne<I>(L, first, given, args) == ArgRead::Ok) && ...);
    }
    static bool read(lua_State* L, Tuple& args) {
        const int top = lua_gettop(L);
        // One argument: the last one given.
        const int first = N == 1 && top > 1 ? top : 1;
        const int given = N == 1 ? (top >= 1 ? 1 : 0) : top;
        return readAll(L, first, given, args, std::make_index_sequence<N>());
    }
};

// Results of a global function: none for void, nil for an empty optional.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class R>
int pushFunctionResult(lua_State* L, R&& r) {
    if constexpr (IsOptional<Stored<R>>::value) {
        if (!r.has_value()) {
            lua_pushnil(L);
            return 1;
        }
        return pushResult(L, *r);
    } else {
        return pushResult(L, std::forward<R>(r));
    }
}

template <auto Fn, auto... Defs>
int functionThunk(lua_State* L) {
    using Sig = Signature<decltype(Fn)>;
    using Args = typename Sig::Args;
    Args args;
    if (!FunctionArgReader<Args, Defs...>::read(L, args)) return 0;
    if constexpr (std::is_void_v<typename Sig::Result>) {
        std::apply([](auto&&... a) { Fn(a...); }, args);
        return 0;
    } else {
        return pushFunctionResult(L, std::apply([](auto&&... a) -> decltype(auto) { return Fn(a...); }, args));
    }
}

// A global function that takes exactly its arguments: another count logs the wrong-count line
// under `LogName` and gives no result.
template <Text LogName, auto Fn>
int countedFunctionThunk(lua_State* L) {
    constexpr int n = Signature<decltype(Fn)>::arity;
    if (lua_gettop(L) != n) {
        logWrongCount(LogName.chars, lua_gettop(L), n, false);
        return 0;
    }
    return functionThunk<Fn>(L);
}

// Registers every entry of a table of global functions.
void registerFunctions(lua_State* L, const Binding* entries, std::size_t count);
template <std::size_t N>
void registerFunctions(lua_State* L, const Binding (&entries)[N]) {
    registerFunctions(L, entries, N);
}

}  // namespace lune::script

#define LUNE_METHOD(Cls, m, ...) \
    ::lune::script::Binding { #m, &::lune::script::methodThunk<&Cls::m __VA_OPT__(, ) __VA_ARGS__> }
#define LUNE_CLASS_FN(Cls, m, ...) \
    ::lune::script::Binding { #m, &::lune::script::classThunk<Cls, &Cls::m __VA_OPT__(, ) __VA_ARGS__> }
// A class function picked by a cast (overloads) or under another script name.
#define LUNE_CLASS_BIND(Cls, name, ptr, ...) \
    ::lune::script::Binding { name, &::lune::script::classThunk<Cls, ptr __VA_OPT__(, ) __VA_ARGS__> }
// A method whose script name differs from the native one, or an overload picked by a cast.
#define LUNE_BIND(name, ptr, ...) \
    ::lune::script::Binding { name, &::lune::script::methodThunk<ptr __VA_OPT__(, ) __VA_ARGS__> }
// A method written as an adapter function R fn(Cls* self, args...).
#define LUNE_ADAPT(name, fn, ...) \
    ::lune::script::Binding { name, &::lune::script::adapterThunk<fn __VA_OPT__(, ) __VA_ARGS__> }
// A global native function: LUNE_FUNCTION("name", &fn, defaults...).
#define LUNE_FUNCTION(name, fn, ...) \
    ::lune::script::Binding { name, &::lune::script::functionThunk<fn __VA_OPT__(, ) __VA_ARGS__> }
// A global native function of a fixed count, whose wrong-count line names `countName`.
#define LUNE_COUNTED_FUNCTION(name, countName, fn) \
    ::lune::script::Binding { name, &::lune::script::countedFunctionThunk<::lune::script::Text{countName}, fn> }
#define LUNE_NEW(Cls) \
    ::lune::script::Binding { "new", &::lune::script::newThunk<Cls> }
