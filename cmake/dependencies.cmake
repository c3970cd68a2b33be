find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost 1.81 REQUIRED COMPONENTS url)
find_package(CLI11 REQUIRED)
find_package(CURL REQUIRED)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(Spectra 1.0 REQUIRED NO_MODULE)
find_package(fmt 9 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(tomlplusplus REQUIRED)
# Tests deflate the streams of the PDF files they make up.
find_package(ZLIB REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
# MuPDF comes as a static library only, and its package names but some of what it needs.
pkg_check_modules(MUPDF REQUIRED mupdf)
pkg_check_modules(HARFBUZZ REQUIRED harfbuzz)
add_library(MuPDF::MuPDF INTERFACE IMPORTED)
target_include_directories(MuPDF::MuPDF INTERFACE ${MUPDF_INCLUDE_DIRS})
target_link_directories(MuPDF::MuPDF INTERFACE ${MUPDF_STATIC_LIBRARY_DIRS})
target_link_libraries(MuPDF::MuPDF INTERFACE ${MUPDF_STATIC_LIBRARIES} ${HARFBUZZ_LIBRARIES})

# The prefix is keyed by version and patch, so it is asked for anew whenever either changes.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/ladybug prefix
    OUTPUT_VARIABLE ladybug_prefix OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    third_party/ladybug/pin.sh third_party/ladybug/storage-fixes.patch)
if(NOT EXISTS ${ladybug_prefix}/lib/liblbug.so)
    message(FATAL_ERROR "LadybugDB is not in ${ladybug_prefix}. Run `make setup` first.")
endif()
add_library(Ladybug::Ladybug SHARED IMPORTED)
set_target_properties(Ladybug::Ladybug PROPERTIES
    IMPORTED_LOCATION ${ladybug_prefix}/lib/liblbug.so
    INTERFACE_INCLUDE_DIRECTORIES ${ladybug_prefix}/include)
