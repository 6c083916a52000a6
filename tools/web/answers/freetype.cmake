# key: freetype=2.12.1+dfsg-5+deb12u4 -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON 4289f06fb3d49478a34b82ae1f6419b9 binaryen=108-1 clang-14=1:14.0.6-12 cmake=3.25.1-1 emscripten=3.1.6~dfsg-5 lld-14=1:14.0.6-12
# Configure-check results of this key, written by tools/web/check-answers.
set(HAVE_FCNTL_H "1" CACHE INTERNAL "")
set(HAVE_UNISTD_H "1" CACHE INTERNAL "")
