# The player control the Windows host embeds as BIN/135 and the identities the kit creates and
# drives it by. Defaults: the stand-in control of tests/standins, built here.
set(KIV_PLAYER_CONTROL_FILE "" CACHE FILEPATH
    "Player control DLL embedded as BIN/135; empty embeds the stand-in")
set(KIV_PLAYER_CLSID "f5675a1a-153b-4b2b-8f18-0d3653e47cac" CACHE STRING
    "Class id of the player control")
set(KIV_PLAYER_IID "6f6eef79-ae2f-4446-b020-e0302b786c5c" CACHE STRING
    "Interface id of the player control's scripting interface")
set(KIV_PLAYER_EVENTS_IID "f3e1ff93-f942-4d23-a8df-5aca3989639d" CACHE STRING
    "Interface id of the player control's event interface")
set(KIV_PLAYER_DISPID_CALL "197" CACHE STRING "Dispatch id of the control's call event")
set(KIV_PLAYER_DISPID_COMMAND "150" CACHE STRING "Dispatch id of the control's command event")

# "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" as a GUID initialiser.
function(kiv_guid_struct text out)
  string(TOLOWER "${text}" g)
  string(REPLACE "-" "" h "${g}")
  string(LENGTH "${h}" n)
  # CMake's expressions know no counts: the dashes' places and the digits are checked apart.
  if(NOT h MATCHES "^[0-9a-f]+$" OR NOT n EQUAL 32 OR
     NOT g MATCHES "^........-....-....-....-............$")
    message(FATAL_ERROR "not a GUID: ${text}")
  endif()
  string(SUBSTRING "${h}" 0 8 d1)
  string(SUBSTRING "${h}" 8 4 d2)
  string(SUBSTRING "${h}" 12 4 d3)
  set(bytes "")
  foreach(i RANGE 16 30 2)
    string(SUBSTRING "${h}" ${i} 2 b)
    list(APPEND bytes "0x${b}")
  endforeach()
  list(JOIN bytes ", " bytes)
  set(${out} "{0x${d1}, 0x${d2}, 0x${d3}, {${bytes}}}" PARENT_SCOPE)
endfunction()
kiv_guid_struct("${KIV_PLAYER_CLSID}" KIV_PLAYER_CLSID_STRUCT)
kiv_guid_struct("${KIV_PLAYER_IID}" KIV_PLAYER_IID_STRUCT)
kiv_guid_struct("${KIV_PLAYER_EVENTS_IID}" KIV_PLAYER_EVENTS_IID_STRUCT)
configure_file("${CMAKE_CURRENT_LIST_DIR}/playerkit/ControlIds.h.in"
               "${KIV_GENERATED_DIR}/ControlIds.h" @ONLY)
