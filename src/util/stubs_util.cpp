// PLACEHOLDER: error and file utilities until they exist.
#include "util/errors.h"
#include "util/fileutil.h"
#include "util/debuglog.h"

#include <filesystem>

// Supplies the error, file and path helpers in their simplest form. Those that touch the disk use
// an error_code or stdio, so a failed copy, delete or create throws no filesystem exception and
// the caller is not told. fatalerror logs and returns, so its caller runs on after it.
void fatalerror(const std::string& m) { debuglog("fatal error:" + m); }
void setfatalerrorkeysource(std::function<int()>) {}
void crashreport() {}
std::vector<std::string> searchdir(const std::string&, int) { return {}; }
bool isfile(const std::string& p) { std::error_code e; return std::filesystem::is_regular_file(p, e); }
bool isdir(const std::string& p) { std::error_code e; return std::filesystem::is_directory(p, e); }
void findfiles(const std::string&, int, const std::string&) {}
std::vector<std::string> listdrives() { return {"/"}; }
std::string drivelabel(const std::string&) { return {}; }
bool isremovable(const std::string&) { return false; }
bool drivehasmedia(const std::string&) { return true; }
void copyfile(const std::string& s, const std::string& d) { std::error_code e; std::filesystem::copy_file(s, d, std::filesystem::copy_options::overwrite_existing, e); }
void safekill(const std::string& p) { std::error_code e; std::filesystem::remove(p, e); }
// Append mode creates a missing file and leaves the bytes of an existing one as they are.
void touchfile(const std::string& p) { if (auto* f = std::fopen(p.c_str(), "ab")) std::fclose(f); }
void makedir(const std::string& p) { std::error_code e; std::filesystem::create_directory(p, e); }
int readshort(std::FILE*, long) { return 0; }
void writeshort(std::FILE*, long, int) {}
std::string trimpath(const std::string& p) { auto s = p.rfind('/'); return s == std::string::npos ? p : p.substr(s + 1); }
std::string trimextension(const std::string& n) { auto s = n.rfind('.'); return s == std::string::npos ? n : n.substr(0, s); }
// The directory goes first, so a dot in it does not count: "a.b/c" gives an empty string,
// "x/tune.ogg" gives "ogg".
std::string justextension(const std::string& n) { auto b = trimpath(n); auto s = b.rfind('.'); return s == std::string::npos ? std::string() : b.substr(s + 1); }
