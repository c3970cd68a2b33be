import { destinationOfKey, type KeyChoice, modelOf } from "../api/account";
import { Select, TextField } from "../components/controls";
import { Notice } from "../components/surfaces";
import type { Task } from "../components/task";

export const NO_KEY: KeyChoice = { key: "", model: "" };

interface KeyFieldsProps {
  choice: KeyChoice;
  onChange: (choice: KeyChoice) => void;
  /** Says when the key may be left out; without it the key is required. */
  optional?: string;
  /** What checks the key, whose outcome no longer holds once the key changes. */
  checking: Task;
}

/** A key's trial call explains its own failure, so the model's failure is not told twice. */
export const KEY_CHECK = { explainsModelFailure: true };

/** A provider key, the models that it can pay for, and what its provider will be sent. */
export function KeyFields({ choice, onChange: change, optional, checking }: KeyFieldsProps) {
  const destination = destinationOfKey(choice.key);
  const provider = destination === "nowhere" ? undefined : destination;
  function onChange(next: KeyChoice) {
    checking.clear();
    change(next);
  }
  return (
    <>
      <TextField
        secret
        label="Provider key"
        hint={`An API key from Anthropic, OpenAI, DeepSeek or Google, which bills you for its use. ${optional ?? ""}`}
        required={!optional}
        value={choice.key}
        onChange={(key) => onChange({ ...choice, key })}
      />
      {provider && provider.models.length > 0 && (
        <Select
          label="Model"
          options={provider.models.map((id) => ({ id, name: id }))}
          value={modelOf(choice)}
          onChange={(model) => onChange({ ...choice, model })}
        />
      )}
      {destination === "nowhere" ? (
        <Notice tone="bad">
          This OpenAI key is a service-account, admin or older key, which Velmora does not use.
          Create a project key at OpenAI (it begins with “sk-proj-”) and enter that instead.
        </Notice>
      ) : (
        <Disclosure recipient={provider?.name ?? "the provider"} />
      )}
    </>
  );
}

export function Disclosure({ recipient }: { recipient: string }) {
  return (
    <Notice>
      <strong>What is sent.</strong> Your messages go to {recipient}, with whatever in your graph,
      personal context and ledger the model needs in order to answer. Velmora keeps your graph and
      your key on this machine, unencrypted, in a folder that only you can read.
    </Notice>
  );
}
