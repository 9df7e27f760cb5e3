// Built into tmvhost only under AddressSanitizer. JUCE 7.0.5's LV2 format loads lilv's world once
// in its constructor; adding the bundle's folder loads it again, and lilv then drops the first
// search path string and plug-in class list without freeing them. The loss is bounded (once per
// search), lives in the hosting library and not in the plug-in under test, so it is suppressed
// by name; every other leak still fails the run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lilv_world_set_option\n"
           "leak:lilv_world_load_plugin_classes\n";
}
