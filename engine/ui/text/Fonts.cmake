# Text rendering: FreeType for glyphs, FriBidi for right-to-left reordering,
# and the font files. The fonts are found at configure time and handed to the
# code as compile definitions; FontLocator searches the usual font folders at
# run time when a path is missing or has moved (another machine, a package).

find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)

set(HUSH_FONT_DIRS
    /usr/share/fonts/truetype/noto /usr/share/fonts/opentype/noto
    /usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype /usr/share/fonts
    /usr/local/share/fonts)

# name of the define -> file name
set(HUSH_FONT_FILES
    HUSH_FONT_ARABIC=NotoNaskhArabic-Regular.ttf
    HUSH_FONT_ARABIC_BOLD=NotoNaskhArabic-Bold.ttf
    HUSH_FONT_LATIN=NotoSans-Regular.ttf
    HUSH_FONT_LATIN_BOLD=NotoSans-Bold.ttf
    HUSH_FONT_FALLBACK=DejaVuSans.ttf
    HUSH_FONT_FALLBACK_BOLD=DejaVuSans-Bold.ttf)

set(HUSH_FONT_DEFINITIONS "")
foreach(entry ${HUSH_FONT_FILES})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 define)
  list(GET pair 1 file)
  find_file(${define}_PATH ${file} PATHS ${HUSH_FONT_DIRS} PATH_SUFFIXES noto dejavu NO_DEFAULT_PATH)
  if(${define}_PATH)
    list(APPEND HUSH_FONT_DEFINITIONS ${define}="${${define}_PATH}")
  else()
    message(STATUS "Font ${file} not found at configure time; it will be searched for at run time")
  endif()
endforeach()

# Gives the target the font paths found above.
function(hush_add_font_definitions target)
  target_compile_definitions(${target} PRIVATE ${HUSH_FONT_DEFINITIONS})
endfunction()
