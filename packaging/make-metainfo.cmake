# Writes the AppStream metainfo from its template, with the screenshot where one is published:
#   cmake -DTEMPLATE=FILE -DSCREENSHOTS=FILE [-DSCREENSHOT_URL=URL] -DOUTPUT=FILE -P make-metainfo.cmake
# (also included by packaging/CMakeLists.txt with the same variables). Without a URL the metainfo
# names no screenshot: software centres show none rather than a broken link.
set(ORDOVIS_METAINFO_SCREENSHOTS "")
if(SCREENSHOT_URL)
  file(READ ${SCREENSHOTS} screenshots)
  string(CONFIGURE "${screenshots}" ORDOVIS_METAINFO_SCREENSHOTS @ONLY)
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
