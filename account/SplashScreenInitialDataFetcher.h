// Step 1 of the start-up: the device's public address, its country and the
// server time from the backend's geolocation function, the forced-update
// check, the base address of the board bundles and the remote settings the
// game reads from its preferences. A web page or a refusal in place of the
// geolocation reply asks two public services for the country alone and ends
// the run with the regional warning or the no-internet dialog. The bar fills
// this step's share over 5 s meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/SplashScreenDataFetcher.h"
#include "platform/backend/DataSnapshot.h"
#include "platform/backend/Task.h"

class SplashScreen::InitialDataFetcher : public SplashScreen::DataFetcher {
public:
    static constexpr double FAKE_PROGRESS_SECONDS = 5.0;
    static constexpr double GEOLOCATION_TIMEOUT_SECONDS = 5.0;
    static constexpr double SERVICE_TIMEOUT_SECONDS = 10.0;
    static constexpr double READ_WAIT_SECONDS = 10.0;
    // How long a player of the regional case waits for the version before the warning.
    static constexpr double REGIONAL_WAIT_SECONDS = 3.0;
    static constexpr const char* GEOLOCATION_PATH = "/geoLocation";
    static constexpr const char* REGIONAL_COUNTRY = "ir";
    static constexpr const char* DEFAULT_COUNTRY = "us";

    // The two public IP-geolocation services asked when the backend's reply is
    // a web page or a refusal (settings of the build; each answers JSON with "country_code").
    static inline std::array<std::string, 2> publicGeolocationServices{ "https://geo-a.example/json",
        "https://geo-b.example/json/" };
    // The duel level limit goes to the match-maker, a layer above the account;
    // it sets this when it starts. Unset: the value is only logged.
    static inline std::function<void(int limit)> duelLevelLimitUpdated;

    // The backend's geolocation reply, when it has the expected shape: a non-empty
    // address, a two-letter country and an ISO 8601 time with its zone.
    struct GeoLocation0 {
        std::string ip;
        std::string country_code;
        std::string time;
        // Milliseconds since 1970-01-01 UTC of time.
        std::int64_t timestamp = 0;

        static std::optional<GeoLocation0> Parse(std::string_view reply);
    };

    using DataFetcher::DataFetcher;

    engine::Routine Fetch() override;
    std::string_view Name() const override { return "InitialDataFetcher"; }
    engine::Routine AutoProgressor(float seconds);
    engine::Routine FindInfo();

    bool finished = false;

private:
    struct Read {
        backend::Task<backend::DataSnapshot> task;
        bool ok = false;
    };
    engine::Routine ReadSetting(std::string key, Read& read);
    static void LogReadError(const Read& read);
    // Reads an integer setting into the preference; false (and Fail) when the read failed.
    engine::Routine StoreIntSetting(std::string key, std::string preference, bool& stored);
    bool StoreReply(const GeoLocation0& reply);
    engine::Routine CheckVersion(bool& stop);
    engine::Routine ReadRemoteSettings();
    void RegionalEnding();
};
