// Whether the locale's character set is UTF-8, from the variables that
// choose it, without loading a locale.
#ifndef FONTLOOM_PLATFORM_TEXT_LOCALE_H_
#define FONTLOOM_PLATFORM_TEXT_LOCALE_H_

namespace fontloom {

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty names
// the locale; it is UTF-8 when its codeset (after the ".", before any "@")
// is UTF-8, in any case and with or without the "-". Null means unset.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The same for this process's environment.
bool environment_is_utf8();

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_TEXT_LOCALE_H_
