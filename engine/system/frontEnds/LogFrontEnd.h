#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "platform/core/Trace.h"

#include <string>
#include <vector>

namespace qdr {
class LogStyle;
} // namespace qdr

namespace qdr {

/// Entry point of log output. The log operations do nothing in this build; only the trace redirection
/// acts: while on, the platform's trace hook forwards to processTraceData, which passes the values on to
/// the (empty) advanced log.
class LogFrontEnd : public QdrRefCounted {
public:
    LogFrontEnd() = default;
    // Captures the trace hook installed at this moment.
    void construct();

    bool get_redirectTraces() const { return _redirectTraces; }
    virtual bool set_redirectTraces(bool value);

    virtual void add(const std::string& /*data*/) {}
    virtual void warn(const std::string& /*data*/) {}
    virtual void error(const std::string& /*data*/) {}
    virtual void notice(const std::string& /*data*/) {}
    virtual void advanced(const std::vector<std::string>& /*data*/, const LogStyle* /*style*/ = nullptr,
                          bool /*fireOnce*/ = false) {}
    virtual void clear() {}
    virtual void processTraceData(const std::string& data, const platform::PosInfos& info);

private:
    bool _redirectTraces = false;
    platform::Trace::Function _standardTraceFunction;
};

} // namespace qdr
