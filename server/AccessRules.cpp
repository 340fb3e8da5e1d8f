// The default read filter and the allow-all rules.
#include "server/AccessRules.h"

namespace server {
namespace {

class AllowAllRules : public AccessRules {
public:
    bool CanRead(const ReadAccess&) const override { return true; }
    bool CanWrite(const WriteAccess&) const override { return true; }
};

} // namespace

backend::tree::NodePtr AccessRules::FilterRead(
    const std::string&, const backend::tree::Path&, backend::tree::NodePtr value) const
{
    return value;
}

std::shared_ptr<const AccessRules> AccessRules::AllowAll()
{
    return std::make_shared<const AllowAllRules>();
}

} // namespace server
