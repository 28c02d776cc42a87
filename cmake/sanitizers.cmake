# NUV_SANITIZE: empty, "address,undefined" or "thread".
set(NUV_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(NUV_SANITIZE)
  add_compile_options(-fsanitize=${NUV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${NUV_SANITIZE})
endif()
