// The program of each library's link check (cmake/VelmoraHelpers.cmake): it
// calls nothing; the check is that every object of the library links against
// the libraries the library names, and nothing more.
int main()
{
    return 0;
}
