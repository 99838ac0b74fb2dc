# The program's version, from project(), for the code that shows it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/app/Version.h CONTENT
"#pragma once
// Written by the build from the project's version.
inline constexpr char YkyfVersion[] = \"${PROJECT_VERSION}\";
")
# The same for the database's structure stamp on a server, which names the version that wrote it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/db/ProgramVersion.h CONTENT
"#pragma once
// Written by the build from the project's version.
inline constexpr char ProgramVersion[] = \"${PROJECT_VERSION}\";
")
