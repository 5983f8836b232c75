// Where the generator reads and writes: the source art, the output tree, and the record of every
// input read (for the build's dependency file) and every file written.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/artgen/Picture.h"

namespace artgen {

class Output {
public:
    Output(std::string wesnothData, std::string fontDir, std::string outDir);

    // A source picture by path under the Wesnoth tree ("data/core/images/units/..."), recorded
    // as an input. Failing to read one is an error the run reports at the end.
    Picture source(const std::string& relative);
    // Any other input file by absolute path, recorded.
    std::string inputPath(const std::string& absolute);
    std::string wesnoth(const std::string& relative) const { return wesnoth_ + "/" + relative; }
    std::string font(const std::string& file) const { return fonts_ + "/" + file; }

    // Writes under the output tree, creating directories. `name` is the resource name.
    bool writePicture(const std::string& name, const Picture& p);
    bool writeText(const std::string& name, const std::string& text);
    bool copyFile(const std::string& absoluteSource, const std::string& name);

    void fail(const std::string& what);
    const std::vector<std::string>& errors() const { return errors_; }
    const std::set<std::string>& inputs() const { return inputs_; }
    const std::vector<std::string>& written() const { return written_; }
    const std::string& root() const { return out_; }

private:
    std::string pathFor(const std::string& name);
    std::string wesnoth_, fonts_, out_;
    std::set<std::string> inputs_;
    std::vector<std::string> written_;
    std::vector<std::string> errors_;
};

}  // namespace artgen
