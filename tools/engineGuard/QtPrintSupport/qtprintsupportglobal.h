// First on vesk_engine's include path: every Qt print support header
// includes this one, so a printing include in an engine file stops here.
#error "vesk_engine uses no print support: this file belongs in vesk_gui"
