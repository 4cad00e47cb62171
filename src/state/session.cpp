/*
 * Defines the one session object and builds file paths from it.
 */
#include "state/session.h"

Session session;

std::string lumppath(const std::string& ext) { return session.gamebase + "." + ext; }
std::string workfile(const std::string& name) { return session.workingdir + "/" + name; }
