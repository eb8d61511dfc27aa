// A library in a plugin bundle that is no Qt plugin: it must make no item.
extern "C" int velmoraNotAPlugin()
{
    return 42;
}
