// First on vesk_engine's include path: every Qt widget header includes this
// one, so a widget include in an engine file stops here. The file belongs in
// vesk_gui (its folder's CMakeLists.txt says which library a file joins).
#error "vesk_engine uses no widgets: this file belongs in vesk_gui"
