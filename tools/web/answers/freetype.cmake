# key: freetype=2.12.1+dfsg-5+deb12u4 -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON 85958cb316cbd09a1374bdf85df974cd 28842dae8b3fc446130ef32d4ab007ca binaryen=108-1 clang-16=1:16.0.6-15~deb12u1 cmake=3.25.1-1 emscripten=3.1.6~dfsg-5 lld-16=1:16.0.6-15~deb12u1 llvm-16=1:16.0.6-15~deb12u1
# Configure-check results of this key, written by tools/web/check-answers.
set(HAVE_FCNTL_H "1" CACHE INTERNAL "")
set(HAVE_UNISTD_H "1" CACHE INTERNAL "")
