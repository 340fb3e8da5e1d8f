# Third-party libraries, all from Debian packages (scripts/setup installs them).
# Each is an imported target named bg::<name>, so layers link what they use.

find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost 1.81 REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)
add_library(bg_mp3lame INTERFACE)
target_link_libraries(bg_mp3lame INTERFACE ${MP3LAME_LIBRARY})
target_include_directories(bg_mp3lame SYSTEM INTERFACE ${MP3LAME_INCLUDE_DIR})

add_library(bg::json ALIAS nlohmann_json::nlohmann_json)
add_library(bg_boost INTERFACE)
target_link_libraries(bg_boost INTERFACE Boost::headers Threads::Threads)
target_compile_definitions(bg_boost INTERFACE BOOST_ASIO_NO_DEPRECATED)
add_library(bg::boost ALIAS bg_boost)
add_library(bg::mp3lame ALIAS bg_mp3lame)
