# velmordex_prune_stats: the engine with counters of the reduced searches of
# late quiet moves, which it writes to prune_counts_<pid>.txt when it quits
# (tools/tuning/prune_stats.py gathers them into the parameter file's prune
# statistics). Release builds only; the engine's programs have no counters.
function(vmx_add_prune_stats)
  if(NOT VMX_SANITIZE)
    vmx_variant(prune_stats ON OFF OFF)
    target_compile_definitions(vmx_prune_stats PUBLIC VMX_PRUNE_STATS=1)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vmx_add_prune_stats)
