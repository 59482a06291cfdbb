# Fails when a folder the tests read lies outside the checkout, so a clone anywhere runs them.
# Usage: cmake -DCHECKOUT=<dir> -DPATHS=<dir;dir> -P check_inside_checkout.cmake
file(REAL_PATH "${CHECKOUT}" checkout)
foreach(path IN LISTS PATHS)
  file(REAL_PATH "${path}" real)
  cmake_path(IS_PREFIX checkout "${real}" NORMALIZE inside)
  if(NOT inside)
    message(FATAL_ERROR "test data outside the checkout: ${path}")
  endif()
  if(NOT IS_DIRECTORY "${real}")
    message(FATAL_ERROR "test data folder missing: ${path}")
  endif()
  message(STATUS "inside the checkout: ${path}")
endforeach()
