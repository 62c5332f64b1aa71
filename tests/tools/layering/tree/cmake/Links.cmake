# The link belongs to the folder calling the function.
function(link_library target library)
  target_link_libraries(${target} PRIVATE ${library})
endfunction()
