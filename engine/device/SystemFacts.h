#pragma once
// What the desktop tells about itself: locale, operating system and machine. The parsers are pure so their
// tables can be tested; the readers look at the running system.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct Locale {
    std::string language = "en";  // lower case, ISO 639 ("vi")
    std::string country;          // upper case, ISO 3166 ("VN"); "" when the system does not say
};

// "vi_VN.UTF-8" -> {"vi", "VN"}; "sr_RS@latin" -> {"sr", "RS"}; "de" -> {"de", ""}. "", "C", "POSIX", "C.UTF-8"
// and anything that is not language[_COUNTRY][.codeset][@modifier] give the defaults.
Locale ParseLocaleName(std::string_view name);
// The first set of LC_ALL, LC_MESSAGES, LANG (the order the C library follows for messages), parsed.
Locale LocaleFromEnvironment(const std::function<const char*(const char*)>& getenv);

// PRETTY_NAME of an os-release file ("Debian GNU/Linux 12 (bookworm)"), else NAME and VERSION_ID, else "".
std::string OsReleaseName(std::string_view osReleaseText);

// "Debian GNU/Linux 12 (bookworm) / Linux 6.1.0-18-amd64" from /etc/os-release and uname.
std::string ReadOperatingSystem();
// The machine's product name (/sys/devices/virtual/dmi/id/product_name) when readable and meaningful,
// else "Linux x86_64" from uname.
std::string ReadDeviceModel();

}  // namespace engine
