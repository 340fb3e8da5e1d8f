/*
 * Gives the steps their shared behaviour: a failure is recorded as a result instead of thrown, and
 * a step's fraction becomes whole points of its share for the updater.
 */
#include "account/SplashScreenDataFetcher.h"

#include <cmath>

#include "core/Logger.h"

SplashScreen::DataFetcher::~DataFetcher()
{
    fake.Stop();
}

void SplashScreen::DataFetcher::Fail(bool preventRetry, bool enforceCache)
{
    // A later failure replaces an earlier one, flags included. Nothing here ends the routine, so
    // the caller must return by itself.
    result = Result{ true, preventRetry, enforceCache };
}

void SplashScreen::DataFetcher::ReportProgress(float progress)
{
    if (progressUpdater) {
        // std::lround rounds halves away from zero: a share of 15 at 0.5 shows 8.
        progressUpdater(static_cast<int>(std::lround(static_cast<double>(totalProgress) * progress)));
    }
}

void SplashScreen::DataFetcher::appendText(std::string_view text)
{
    Logger::Log(text);
}

std::string SplashScreen::DataFetcher::Describe(const std::optional<Result>& result)
{
    if (!result) {
        return "null";
    }
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    return std::string("failed: ") + flag(result->failed) + ", preventRetry: " + flag(result->preventRetry)
        + ", enforceCache: " + flag(result->enforceCache);
}
