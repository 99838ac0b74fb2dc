# The program's version, from project(), for the code that shows it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/app/Version.h CONTENT
"#pragma once
// Written by the build from the project's version.
inline constexpr char YkyfVersion[] = \"${PROJECT_VERSION}\";
")
