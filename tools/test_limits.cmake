# Time limits of the tests, in seconds, so that a test that hangs fails
# within minutes rather than after ctest's default of 1,500 s. Each is
# several times the longest run the test took in either build on a loaded
# machine (the sanitizer build is the slower one for most), so that a slow
# machine with two cores still passes.
set(VMX_TIMEOUT_UNIT_SHARD 600)      # longest seen: 86 s
set(VMX_TIMEOUT_TRANSCRIPT 120)      # 17 s
set(VMX_TIMEOUT_SCRIPT 300)          # 48 s
set(VMX_TIMEOUT_LONG_SCRIPT 600)     # 98 s
set(VMX_TIMEOUT_BITBASE_GEN 120)     # 10 s

# Every test is added through vmx_add_test, with the name of its class, and
# gets that class's time limit; a class without a limit stops the
# configuration, and so does a test added any other way, in any folder, or
# one whose limit is later taken away.
function(vmx_add_test name class)
  if(NOT DEFINED VMX_TIMEOUT_${class})
    message(FATAL_ERROR "test ${name}: no time limit for the class '${class}'")
  endif()
  add_test(NAME ${name} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${VMX_TIMEOUT_${class}})
  set_property(DIRECTORY APPEND PROPERTY VMX_LIMITED_TESTS ${name})
  # A test's properties can be read only in its own folder: that folder
  # checks its tests once it has been read to its end.
  get_property(scheduled DIRECTORY PROPERTY VMX_CHECK_SCHEDULED)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY VMX_CHECK_SCHEDULED TRUE)
    cmake_language(DEFER CALL vmx_check_folder_tests)
  endif()
endfunction()

# Stops the configuration when a test of the current folder was added
# without vmx_add_test or ends without a time limit (none, or 0, which ctest
# reads as none); the folder is then marked as checked.
function(vmx_check_folder_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  get_property(limited DIRECTORY PROPERTY VMX_LIMITED_TESTS)
  set(bare "")
  set(unlimited "")
  foreach(t IN LISTS tests)
    if(NOT t IN_LIST limited)
      list(APPEND bare ${t})
    endif()
    get_test_property(${t} TIMEOUT limit)
    if(NOT limit MATCHES "^[0-9.]+$" OR NOT limit GREATER 0)
      list(APPEND unlimited ${t})
    endif()
  endforeach()
  if(bare)
    message(FATAL_ERROR "tests added without vmx_add_test, so without a time limit: ${bare}")
  endif()
  if(unlimited)
    message(FATAL_ERROR "tests whose time limit was taken away (TIMEOUT unset or 0): ${unlimited}")
  endif()
  set_property(DIRECTORY PROPERTY VMX_TESTS_CHECKED TRUE)
endfunction()

# Once the whole project has been read: the top folder's tests are checked
# here, and every other folder that holds tests must have checked its own,
# which only a folder that used vmx_add_test does.
function(vmx_check_all_tests)
  vmx_check_folder_tests()
  get_property(pending DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  while(pending)
    list(POP_FRONT pending folder)
    get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
    get_property(checked DIRECTORY ${folder} PROPERTY VMX_TESTS_CHECKED)
    if(tests AND NOT checked)
      message(FATAL_ERROR "tests added without vmx_add_test in ${folder}, so without a time limit: ${tests}")
    endif()
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${below})
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vmx_check_all_tests)
