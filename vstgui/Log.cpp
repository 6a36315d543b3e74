/*
 * Keeps one process-wide record, made on first use, of the refusal count and the last message;
 * each refusal updates both and writes one line to the debug log, prefixed with "vstgui: ".
 */
#include "vstgui/Log.h"

#include "platform/DebugLog.h"

namespace zarn::toolkit {
namespace {

struct RefusalLog
{
    DebugLog log;
    int count = 0;
    std::string last;
};

RefusalLog& refusals()
{
    static RefusalLog instance;
    return instance;
}

} // namespace

void logRefusal(const std::string& message)
{
    RefusalLog& r = refusals();
    ++r.count;
    r.last = message;
    r.log << "vstgui: " << message.c_str();
    r.log.endLine();
}

int refusalCount()
{
    return refusals().count;
}

const std::string& lastRefusal()
{
    return refusals().last;
}

} // namespace zarn::toolkit
