// placeholder
namespace cavmap {}
