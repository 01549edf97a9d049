// winsim library placeholder: the first layer fills the folders.
namespace winsim { int version() { return 1; } }
