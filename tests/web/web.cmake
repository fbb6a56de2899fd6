# The browser build played in headless chromium (label web): only where
# emscripten, chromium and this folder's node modules (npm ci) are installed.
find_program(KESTRIO_EMCC emcc)
find_program(KESTRIO_CHROMIUM NAMES chromium chromium-browser)
find_program(KESTRIO_NODE node)
if(KESTRIO_EMCC AND KESTRIO_CHROMIUM AND KESTRIO_NODE AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/node_modules/puppeteer-core)
  add_test(NAME web.browser COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run.sh)
  # The first run builds the libraries and the site: minutes, once.
  set_tests_properties(web.browser PROPERTIES TIMEOUT 2400 LABELS web ENVIRONMENT "KESTRIO_CHROMIUM=${KESTRIO_CHROMIUM}")
endif()
