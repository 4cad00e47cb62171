// Small file-system operations shared by the whole player. Paths use "/".
// Directory searches emulate attribute masks: 1 read-only (no write
// permission), 2 hidden (name starts with "."), 4 system and 8 volume (never),
// 16 directory, 32 archive (a regular file). Patterns match without regard to
// case; results are sorted by name.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// A file that had to be deleted and could not be: carries errno's value as
// the error number that the messages show.
struct FileError : std::runtime_error {
    FileError(const std::string& what, int number) : std::runtime_error(what), code(number) {}
    int code;
};

namespace attr {
constexpr int readonly = 1, hidden = 2, system = 4, volume = 8, directory = 16, archive = 32;
}

// Names (without directory) matching pattern whose attribute bits all lie in mask.
std::vector<std::string> searchdir(const std::string& pattern, int mask);

bool isfile(const std::string& path);
bool isdir(const std::string& path);
void findfiles(const std::string& pattern, int attribs, const std::string& listfile);
std::vector<std::string> listdrives();
std::string drivelabel(const std::string& drive);
bool isremovable(const std::string& drive);
bool drivehasmedia(const std::string& drive);
void copyfile(const std::string& source, const std::string& dest);
void safekill(const std::string& path);
void touchfile(const std::string& path);
void makedir(const std::string& path);
int readshort(std::FILE* f, long position);
void writeshort(std::FILE* f, long position, int value);
std::string trimpath(const std::string& path);
std::string trimextension(const std::string& name);
std::string justextension(const std::string& name);

// Deletes a file that must go; a file that exists and cannot be deleted
// throws FileError. A missing file is not an error.
void deletefile(const std::string& path);
// The same for name in the directory open as dirfd (whose path is dir, for
// the message): no walk of the path for each of many files.
void deletefileat(int dirfd, const std::string& dir, const std::string& name);
// Removes an empty directory; a failure is ignored.
void removedir(const std::string& path);
// The names of a list file written by findfiles, one per line.
std::vector<std::string> readlistfile(const std::string& listfile);
