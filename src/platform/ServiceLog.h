#pragma once
// The services' own SQLite files (the analytics log, the reminder plan) open
// the way the save does: a file that is damaged, a folder, or another
// program's database is moved aside as a whole, untouched, and a fresh one is
// started, so one bad file never keeps a service off for good.
#include <initializer_list>
#include <string>

struct sqlite3;

namespace kestrio {

// Opens path for reading and writing (":memory:" as asked). `tables` are the
// only tables a file of this service holds. Null, with why, when it cannot be
// used: a read-only file says "read-only". `what` names the service in the log.
sqlite3* OpenServiceLog(const std::string& path, std::initializer_list<const char*> tables, const char* what,
                        std::string& why);

// Why a file of this service cannot be read, or empty when it can (read-only;
// for reports that must not change it).
std::string ServiceLogProblem(const std::string& path, std::initializer_list<const char*> tables);

// Shared with the save: SQLite result codes that mean the machine (busy, full,
// short of rights), not the file, and the UTC stamp a set-aside file is named by.
bool SqliteMachineFault(int rc);
std::string UtcStamp();

}  // namespace kestrio
