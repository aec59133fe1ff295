# Windows-only settings of the tool's executable; nothing elsewhere.
function(configure_windows_executable target)
  if(NOT WIN32)
    return()
  endif()
endfunction()
