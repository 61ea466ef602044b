# The locales that numbers and dates are tried under, generated with localedef
# into the build tree: the tests point the C library at them through LOCPATH,
# so they need no root and leave the machine's own locales alone. Turkish and
# Croatian for their day names, each of which holds another day's; Greek for
# day names outside the files' code page; Burmese for digits that another
# font than the page's draws.
set(CORVANTA_TEST_LOCALES en_US de_DE it_IT sv_SE fi_FI he_IL ar_EG fa_IR mr_IN tr_TR hr_HR el_GR my_MM)
set(CORVANTA_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
find_program(LOCALEDEF localedef REQUIRED)
set(_locale_outputs)
foreach(name IN LISTS CORVANTA_TEST_LOCALES)
  set(out ${CORVANTA_LOCALE_DIR}/${name}.UTF-8)
  # localedef exits 1 on mere warnings about the source; the locale is there
  # when its numeric category is.
  add_custom_command(OUTPUT ${out}/LC_NUMERIC
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANTA_LOCALE_DIR}
    COMMAND sh -c "${LOCALEDEF} -i ${name} -f UTF-8 '${out}' >/dev/null 2>&1; test -f '${out}/LC_NUMERIC'"
    VERBATIM)
  list(APPEND _locale_outputs ${out}/LC_NUMERIC)
endforeach()
add_custom_target(test_locales ALL DEPENDS ${_locale_outputs})
