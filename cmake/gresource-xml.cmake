# Writes the GResource description of the built page: every file under DIST,
# compressed, under the prefix /app/korvel/web, plus the window icon.
file(GLOB_RECURSE files RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/app/korvel/web\">\n")
foreach(f IN LISTS files)
  string(APPEND xml "    <file compressed=\"true\">${f}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n  <gresource prefix=\"/app/korvel/icons\">\n    <file>korvel-32.png</file>\n  </gresource>\n</gresources>\n")
file(WRITE "${OUT}.new" "${xml}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
