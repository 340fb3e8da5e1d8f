// The frame of the splash scene's four steps: a step's routine, its share of
// the bar, how it reports progress, and how it fails. A step has succeeded
// exactly when its result is still empty after its routine ends.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/SplashScreen.h"

class SplashScreen::DataFetcher {
public:
    struct Result {
        bool failed = true;
        bool preventRetry = false;
        bool enforceCache = false;
    };

    DataFetcher(SplashData& data, int totalProgress)
        : data(data)
        , totalProgress(totalProgress)
    {
    }
    // Stops the fake progress, which reports through this step.
    virtual ~DataFetcher();
    DataFetcher(const DataFetcher&) = delete;
    DataFetcher& operator=(const DataFetcher&) = delete;

    // The step's routine.
    virtual engine::Routine Fetch() = 0;
    // Records the failure; the step then ends its routine.
    virtual void Fail(bool preventRetry, bool enforceCache);
    // The step's own fraction 0 to 1, shown as its share, rounded half away from zero.
    void ReportProgress(float progress);
    void appendText(std::string_view text);
    virtual std::string_view Name() const = 0;

    // "null", or the result's three flags.
    static std::string Describe(const std::optional<Result>& result);

    SplashData& data;
    int totalProgress;
    std::optional<Result> result;
    std::function<void(int)> progressUpdater;
    // A fake-progress routine running beside the step's work, while it runs.
    engine::RoutineHandle fake;

protected:
    SplashScreen& Screen() const { return *data.splashScreen; }
};
