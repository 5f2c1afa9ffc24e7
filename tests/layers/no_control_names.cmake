# SPDX-License-Identifier: GPL-3.0-or-later
# The window's control names (Text27, Shape5, Combo7, MSComm1 ...) belong to the window: the
# layers below it and the two other programs hold none, not even in a comment. Fails with
# every line that names one.
#
#   cmake -DROOT=<source dir> -P no_control_names.cmake

set(folders src/protocol src/link src/tools src/serial cli sim)
# A control kind and its number as a word of its own, or the serial port's object.
set(kinds "Text|Shape|Combo|Check|Option|Command|Label|Frame|List|Timer|RichTextBox|SSTab")
set(name "(^|[^A-Za-z0-9_])((${kinds})[0-9]+|MSComm[0-9A-Za-z_]*)([^A-Za-z0-9_]|$)")

set(hits "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/${folder}/*")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "${name}")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH shown "${ROOT}" "${file}")
            string(STRIP "${line}" line)
            string(APPEND hits "\n  ${shown}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(hits)
    message(FATAL_ERROR "window control names below the window:${hits}")
endif()
