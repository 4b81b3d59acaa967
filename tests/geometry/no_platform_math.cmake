# SPDX-License-Identifier: MIT
# Fails when an object of the given static libraries calls the platform's trigonometry or
# hypotenuse: the program's own kernels (geometry/math_kernels.h) give the same bits on every
# platform, the library's do not.
#
# cmake -DNM=<nm> -DLIBRARIES=<lib1>;<lib2>... -P no_platform_math.cmake
set(forbidden sin cos tan sincos asin acos atan atan2 hypot sinh cosh tanh exp expm1 log log1p
    pow cbrt)
set(pattern "")
foreach(name IN LISTS forbidden)
    foreach(suffix "" "f" "l")
        list(APPEND pattern "^_?_?${name}${suffix}$")
    endforeach()
endforeach()
list(JOIN pattern "|" pattern)

set(found "")
foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${NM} --undefined-only --format=posix ${library}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${library}: ${errors}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE " .*" "" symbol "${line}")
        if(symbol MATCHES "${pattern}")
            list(APPEND found "${library}: ${symbol}")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " found)
    message(FATAL_ERROR "calls into the platform's mathematical library:\n  ${found}")
endif()
list(LENGTH LIBRARIES count)
message(STATUS "${count} libraries checked: no platform trigonometry")
