// Tells which inconsistencies reached the crash-report log while it lived (an
// engine must be running). Console lines are kept quiet meanwhile.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/engine/CrashReporter.h"
#include "platform/engine/LogCapture.h"

class InconsistencyWatch {
public:
    InconsistencyWatch()
        : start(engine::CrashReporter::Get().Lines().size())
    {
    }

    bool Contains(std::string_view part) const
    {
        const auto lines = engine::CrashReporter::Get().Lines();
        return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(start, lines.size())),
            lines.end(), [&](const std::string& line) {
                return line.find("InconsistencyDetected: ") != std::string::npos
                    && line.find(part) != std::string::npos;
            });
    }

private:
    engine::LogCapture quiet;
    std::size_t start;
};
