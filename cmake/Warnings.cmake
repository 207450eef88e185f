# Warnings for our own targets; third-party headers come in as system
# includes (imported targets), so they never trip these.
function(zelkor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # A precompiled header the compiler refuses would cost its time silently.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  # GCC 12's optimiser flags libstdc++'s own std::string, std::optional and
  # std::variant code, once inlined into ours, as overflowing, overreading,
  # overlapping or read uninitialised when it is not (known regressions,
  # gone in GCC 13). Those analyses run only when optimising, so only
  # optimised builds turn them off; Debug builds, which CI makes with
  # -Werror, keep the flags as they are.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      "$<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-array-bounds;-Wno-restrict;-Wno-maybe-uninitialized>")
  endif()
  if(ZELKOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
