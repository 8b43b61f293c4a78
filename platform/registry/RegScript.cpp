#include "platform/registry/RegScript.h"

namespace qv::registry {

namespace {

bool DeleteKey(RegKey& top, const std::vector<std::string>& path)
{
    if (path.size() < 2)
        return false; // a root is never deleted (the reader refuses it too)
    RegKey* parent = top.Find(std::vector<std::string>(path.begin(), path.end() - 1));
    return parent && parent->Remove(path.back());
}

} // namespace

bool ApplyRegScript(const RegScript& script, RegKey& top, std::vector<std::vector<std::string>>* deletedKeys)
{
    bool changed = false;
    for (const RegOp& op : script.ops) {
        bool created = false;
        switch (op.kind) {
        case RegOp::Kind::CreateKey:
            top.CreatePath(op.path, &created);
            changed |= created;
            break;
        case RegOp::Kind::DeleteKey:
            if (DeleteKey(top, op.path)) {
                changed = true;
                if (deletedKeys)
                    deletedKeys->push_back(op.path);
            }
            break;
        case RegOp::Kind::SetValue:
            changed |= top.CreatePath(op.path, &created).SetValue(op.value.name, op.value.type, op.value.data);
            changed |= created;
            break;
        case RegOp::Kind::DeleteValue:
            if (RegKey* key = top.Find(op.path))
                changed |= key->RemoveValue(op.value.name);
            break;
        }
    }
    return changed;
}

} // namespace qv::registry
