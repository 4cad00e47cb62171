/*
 * Keeps the registered steps in a multimap created on first use, so static BuildStep objects in
 * other files can register in any initialization order; steps with equal order run in registration
 * order.
 */
#include "buildsteps.h"

#include <cstdio>
#include <map>
#include <utility>

namespace {
std::multimap<int, std::pair<std::string, BuildStep::Fn>>& steps()
{
    static std::multimap<int, std::pair<std::string, BuildStep::Fn>> s;
    return s;
}
}

void BuildContext::warn(const std::string& text)
{
    warnings.push_back(text);
    std::fprintf(stderr, "vdkit: warning: %s\n", text.c_str());
}

BuildStep::BuildStep(int order, const char* name, Fn fn)
{
    steps().emplace(order, std::make_pair(std::string(name), fn));
}

void runbuildsteps(BuildContext& ctx)
{
    for (auto& [order, step] : steps()) step.second(ctx);
}
