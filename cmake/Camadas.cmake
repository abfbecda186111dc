# The build refuses an include that climbs a layer or runs sideways between
# layers (scripts/camadas.py holds the table of layers). Runs on every build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(camadas ALL
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/camadas.py --verificar
  COMMENT "Checking the includes between layers"
  VERBATIM)
if(ETQ_BUILD_TESTS)
  # The pages that show the layers show the ones the code has.
  add_test(NAME CamadasDesenhadas COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/camadas.py --conferir)
endif()
