#pragma once

#include <optional>
#include <string>
#include <vector>

// Path operations on texts with the platform string class's rules: runs of
// "/" count as one, a trailing "/" is ignored (except for the root "/"), and
// an extension is what follows the last "." of the last component unless
// that "." starts the component.
namespace zm {

// "/tmp/scratch.tiff" gives "scratch.tiff"; "/tmp/" gives "tmp"; "/" gives "/".
std::string lastPathComponent(const std::string& path);
// "/tmp/scratch.tiff" gives "tiff"; "/tmp/.hidden" and "/tmp/" give "".
std::string pathExtension(const std::string& path);
// "/tmp/scratch.tiff" gives "/tmp"; "/tmp" gives "/"; "scratch.tiff" gives "".
std::string stringByDeletingLastPathComponent(const std::string& path);
// "/tmp/scratch.tiff" gives "/tmp/scratch"; "/tmp/" gives "/tmp".
std::string stringByDeletingPathExtension(const std::string& path);
// "/tmp/scratch" gives {"/", "tmp", "scratch"}; a trailing "/" adds a last "/".
std::vector<std::string> pathComponents(const std::string& path);
// "/tmp" and "scratch.tiff" give "/tmp/scratch.tiff"; "" and "a" give "a".
std::string stringByAppendingPathComponent(const std::string& path, const std::string& component);
// "/tmp/scratch" and "tiff" give "/tmp/scratch.tiff". nullopt for an empty
// path, the root, or an extension starting with "/".
std::optional<std::string> stringByAppendingPathExtension(const std::string& path, const std::string& extension);

}  // namespace zm
