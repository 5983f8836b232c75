/*
 * Joins relative names onto the roots given at construction and records inputs read, names written
 * and errors met. Every write goes through pathFor, which makes the directories and logs the name
 * before any bytes go out, so a failed write is still listed in written(). Failures are collected
 * instead of thrown, and callers test the returned picture or flag.
 */
#include "tools/artgen/Output.h"

#include <filesystem>
#include <fstream>

namespace artgen {

namespace fs = std::filesystem;

Output::Output(std::string wesnothData, std::string fontDir, std::string outDir)
    : wesnoth_(std::move(wesnothData)), fonts_(std::move(fontDir)), out_(std::move(outDir)) {}

Picture Output::source(const std::string& relative) {
    const std::string path = wesnoth(relative);
    // Recorded before the load, so an unreadable file still counts as an input.
    inputs_.insert(path);
    Picture p = Picture::load(path);
    if (!p.valid()) fail("cannot read " + path);
    return p;
}

std::string Output::inputPath(const std::string& absolute) {
    inputs_.insert(absolute);
    return absolute;
}

std::string Output::pathFor(const std::string& name) {
    const fs::path p = fs::path(out_) / name;
    // A failure here is not reported on its own; the open or copy that follows fails instead.
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    written_.push_back(name);
    return p.string();
}

bool Output::writePicture(const std::string& name, const Picture& p) {
    if (!p.save(pathFor(name))) {
        fail("cannot write " + name);
        return false;
    }
    return true;
}

bool Output::writeText(const std::string& name, const std::string& text) {
    std::ofstream f(pathFor(name), std::ios::binary);
    f << text;
    if (!f) fail("cannot write " + name);
    return bool(f);
}

bool Output::copyFile(const std::string& absoluteSource, const std::string& name) {
    inputs_.insert(absoluteSource);
    std::error_code ec;
    fs::copy_file(absoluteSource, pathFor(name), fs::copy_options::overwrite_existing, ec);
    if (ec) fail("cannot copy " + absoluteSource + " to " + name + ": " + ec.message());
    return !ec;
}

void Output::fail(const std::string& what) { errors_.push_back(what); }

}  // namespace artgen
