# cmake -DFROM=<file> -DTO=<file> -P copy_if_missing.cmake: copies FROM to TO unless TO exists
# (a file the program rewrites as it runs, such as an options file, keeps what it holds).
if(NOT EXISTS "${TO}")
  file(COPY_FILE "${FROM}" "${TO}")
endif()
