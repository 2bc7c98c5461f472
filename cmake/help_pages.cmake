# Writes the xelk tool's manual page and its bash completion from the tool's own help: the
# help of the tool and of every subcommand, each asked of the built program, so neither can
# drift from the commands. Run with -DXELK=<program> -DVERSION=<version> -DMAN_PAGE=<xelk.1>
# -DCOMPLETION=<xelk>.
cmake_minimum_required(VERSION 3.21)

# CLI11's help as lines: a description, "Usage: ...", then sections ("Options:") whose entries
# are "  NAME  description", a description that does not fit beginning on the next line.
# Square brackets and semicolons would upset CMake's lists; they travel as placeholders until
# written.
function(help_lines words out)
  execute_process(COMMAND ${XELK} ${words} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "xelk ${words} --help ended with ${status}")
  endif()
  placeholders("${text}" TO text)
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The characters that travel as placeholders "<NAME>"; TO puts the placeholders in, BACK the
# characters.
set(character_semicolon ";")
set(character_open "[")
set(character_close "]")
function(placeholders text direction out)
  foreach(name IN ITEMS semicolon open close)
    if(direction STREQUAL "TO")
      string(REPLACE "${character_${name}}" "<${name}>" text "${text}")
    else()
      string(REPLACE "<${name}>" "${character_${name}}" text "${text}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text for roff: backslashes, minus signs and a leading dot or quote escaped.
function(roff text out)
  placeholders("${text}" BACK text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One command's help as a manual section; its option names and subcommands as a completion
# level. Recurses into the subcommands. What it makes is gathered in global properties.
function(describe words)
  help_lines("${words}" lines)
  list(GET lines 0 description)
  list(REMOVE_AT lines 0)
  string(REPLACE ";" " " command "xelk;${words}")
  string(STRIP "${command}" command)
  roff("${command}" title)
  roff("${description}" description)
  set(section ".SS \"${title}\"\n${description}\n")
  set(flags "")
  set(subcommands "")
  set(heading "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Usage: [^ ]+(.*)$")
      roff("xelk${CMAKE_MATCH_1}" usage)
      string(APPEND section ".PP\n\\fB${usage}\\fR\n")
    elseif(line MATCHES "^([A-Za-z]+):$")
      set(heading "${CMAKE_MATCH_1}")
      string(APPEND section ".PP\n${heading}:\n")
    elseif(line MATCHES "^  ([^ ]+( [^ ]+)*)(  +([^ ].*))?$")
      set(entry "${CMAKE_MATCH_1}")
      set(text "${CMAKE_MATCH_4}")
      roff("${entry}" entry_roff)
      string(APPEND section ".TP\n\\fB${entry_roff}\\fR\n")
      if(NOT text STREQUAL "")
        roff("${text}" text)
        string(APPEND section "${text}\n")
      endif()
      if(heading STREQUAL "Subcommands")
        list(APPEND subcommands "${entry}")
      elseif(heading STREQUAL "Options")
        string(REGEX REPLACE " .*$" "" names "${entry}")
        string(REPLACE "," ";" names "${names}")
        list(APPEND flags ${names})
      endif()
    elseif(line MATCHES "^ +([^ ].*)$")
      roff("${CMAKE_MATCH_1}" text)
      string(APPEND section "${text}\n")
    endif()
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY man_sections "${section}")

  string(REPLACE ";" " " path "${words}")
  string(STRIP "${path}" path)
  if(NOT path STREQUAL "")
    set_property(GLOBAL APPEND PROPERTY completion_paths "\"${path}\"")
  endif()
  string(REPLACE ";" " " flags "${flags}")
  string(REPLACE ";" " " subcommands "${subcommands}")
  set_property(GLOBAL APPEND_STRING PROPERTY completion_cases
               "    \"${path}\") words=\"${flags}\" subcommands=\"${subcommands}\" ;;\n")
  string(REPLACE " " ";" subcommands "${subcommands}")
  foreach(sub IN LISTS subcommands)
    set(next ${words})
    list(APPEND next ${sub})
    describe("${next}")
  endforeach()
endfunction()

describe("")
get_property(man_sections GLOBAL PROPERTY man_sections)
get_property(completion_paths GLOBAL PROPERTY completion_paths)
get_property(completion_cases GLOBAL PROPERTY completion_cases)
list(JOIN completion_paths "|" completion_paths)

help_lines("" top)
list(GET top 0 summary)
string(REGEX REPLACE "^xelk: " "" summary "${summary}")
roff("${summary}" summary)
file(WRITE ${MAN_PAGE} ".\\\" Generated from the help of xelk ${VERSION} by the build; do not edit.
.TH XELK 1 \"\" \"xelk ${VERSION}\" \"User Commands\"
.SH NAME
xelk \\- ${summary}
.SH SYNOPSIS
.B xelk
.I SUBCOMMAND
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
Each subcommand has options of its own and tells them with \\fB\\-\\-help\\fR.
Exit code 0 means success, 1 a failure, 2 a usage error; either way standard error gets one
line starting with \"xelk: \".
.SH COMMANDS
${man_sections}")

placeholders("${completion_cases}" BACK completion_cases)
placeholders("${completion_paths}" BACK completion_paths)
file(WRITE ${COMPLETION} "# bash completion for xelk ${VERSION}, generated from its help by the build.
_xelk() {
  local cur=\${COMP_WORDS[COMP_CWORD]} path=\"\" words subcommands i
  # The subcommands named so far pick the level whose options and subcommands are offered.
  for ((i = 1; i < COMP_CWORD; i++)); do
    case \"\${path:+\$path }\${COMP_WORDS[i]}\" in
      ${completion_paths}) path=\"\${path:+\$path }\${COMP_WORDS[i]}\" ;;
    esac
  done
  case \"\$path\" in
${completion_cases}  esac
  if [[ \$cur == -* ]]; then
    COMPREPLY=(\$(compgen -W \"\$words\" -- \"\$cur\"))
  elif [[ -n \$subcommands ]]; then
    COMPREPLY=(\$(compgen -W \"\$subcommands\" -- \"\$cur\"))
  fi
}
complete -o default -F _xelk xelk
")
