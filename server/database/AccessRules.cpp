// The default read filter and the allow-all rules.
#include "server/database/AccessRules.h"

namespace server {
namespace {

// Supplies rules that answer yes to every read and write check, and a base read filter that hands
// back the value it is given, so rules that don't override the filter hide nothing inside it.
class AllowAllRules : public AccessRules {
public:
    bool CanRead(const ReadAccess&) const override { return true; }
    bool CanWrite(const WriteAccess&) const override { return true; }
};

} // namespace

realtime::NodePtr AccessRules::FilterRead(
    const std::string&, const std::string&, const realtime::Path&, realtime::NodePtr value) const
{
    return value;
}

std::shared_ptr<const AccessRules> AccessRules::AllowAll()
{
    return std::make_shared<const AllowAllRules>();
}

} // namespace server
