# Build conventions shared by every kit, tool, test and benchmark.

# Four-character literals ('qw02') are the platform's message and type codes.
set(HOLLISK_WARNINGS -Wall -Wextra -Wno-multichar)

if(HOLLISK_ASAN AND HOLLISK_TSAN)
	message(FATAL_ERROR "HOLLISK_ASAN and HOLLISK_TSAN cannot be combined")
endif()
if(HOLLISK_ASAN)
	add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
		-fno-sanitize-recover=undefined)
	add_link_options(-fsanitize=address,undefined)
	add_compile_definitions(HOLLISK_SANITIZED=1)
endif()
if(HOLLISK_TSAN)
	add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
	add_link_options(-fsanitize=thread)
	add_compile_definitions(HOLLISK_SANITIZED=1)
endif()

# hollisk_kit(<name> SOURCES ... [DEPENDS kit...] [INTERNALS kit...]
#	[HEADER_INTERNALS kit...] [LIBS lib...])
# A kit is the library hollisk_<name>; its public/ folder is its public include
# directory, so code reads #include <Message.h>. The rest of the kit's folder
# (its private headers and internal sub-folders) is on the include path of
# the kit's own sources and of what links hollisk_<name>_internal: the kit's
# tests and benchmarks, and another kit that names it in INTERNALS or
# HEADER_INTERNALS.
# INTERNALS: kits whose private headers this kit's sources include.
# HEADER_INTERNALS: kits whose private headers this kit's private headers
# include, so hollisk_<name>_internal passes them on as well.
function(hollisk_kit name)
	cmake_parse_arguments(K "" "" "SOURCES;DEPENDS;INTERNALS;HEADER_INTERNALS;LIBS" ${ARGN})
	add_library(hollisk_${name} STATIC ${K_SOURCES})
	target_include_directories(hollisk_${name}
		PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/public
		PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
	target_compile_options(hollisk_${name} PRIVATE ${HOLLISK_WARNINGS})
	set_target_properties(hollisk_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
	foreach(dep ${K_DEPENDS})
		target_link_libraries(hollisk_${name} PUBLIC hollisk_${dep})
	endforeach()
	if(K_LIBS)
		target_link_libraries(hollisk_${name} PUBLIC ${K_LIBS})
	endif()

	add_library(hollisk_${name}_internal INTERFACE)
	target_include_directories(hollisk_${name}_internal INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
	target_link_libraries(hollisk_${name}_internal INTERFACE hollisk_${name})
	foreach(kit ${K_INTERNALS} ${K_HEADER_INTERNALS})
		target_link_libraries(hollisk_${name} PRIVATE hollisk_${kit}_internal)
	endforeach()
	foreach(kit ${K_HEADER_INTERNALS})
		target_link_libraries(hollisk_${name}_internal INTERFACE hollisk_${kit}_internal)
	endforeach()
endfunction()

# hollisk_test(<name> LABELS label... SOURCES ... LIBS ... [LOCK <resource> <regex>])
# One GoogleTest executable; every case becomes a ctest test carrying the labels.
# LOCK: the cases whose names match the regex never run at the same time as
# any other case holding the same resource (a machine-wide setting one of
# them changes, say).
function(hollisk_test name)
	cmake_parse_arguments(T "" "TIMEOUT" "LABELS;SOURCES;LIBS;LOCK" ${ARGN})
	add_executable(${name} ${T_SOURCES})
	target_compile_options(${name} PRIVATE ${HOLLISK_WARNINGS})
	target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
	if(NOT T_TIMEOUT)
		set(T_TIMEOUT 120)
	endif()
	gtest_discover_tests(${name}
		TEST_LIST ${name}_TESTS
		PROPERTIES TIMEOUT ${T_TIMEOUT}
		DISCOVERY_TIMEOUT 60)
	# Discovery flattens property lists (a second label would become a property
	# name), so the labels are set by a script that runs after it.
	set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
	set(lock "")
	if(T_LOCK)
		list(GET T_LOCK 0 resource)
		list(GET T_LOCK 1 pattern)
		set(lock "  if(\"\${test}\" MATCHES \"${pattern}\")\n"
			"    set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK ${resource})\n"
			"  endif()\n")
	endif()
	file(WRITE "${script}"
		"foreach(test IN LISTS ${name}_TESTS)\n"
		"  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\")\n"
		${lock}
		"endforeach()\n")
	set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# hollisk_bench(<name> SOURCES ... LIBS ...)
function(hollisk_bench name)
	cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
	find_package(benchmark QUIET)
	if(NOT benchmark_FOUND)
		return()
	endif()
	add_executable(${name} ${B_SOURCES})
	target_compile_options(${name} PRIVATE ${HOLLISK_WARNINGS})
	target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
	set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in
# name order, so a new module's tests or benchmarks need no edit above them.
function(hollisk_add_subfolders)
	file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
		${CMAKE_CURRENT_SOURCE_DIR}/*)
	list(SORT children)
	foreach(child ${children})
		if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
				AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
			add_subdirectory(${child})
		endif()
	endforeach()
endfunction()
