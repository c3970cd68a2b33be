import { destinationOfKey, type KeyChoice, modelOf } from "../api/account";
import { Select, TextField } from "../components/controls";
import { Notice } from "../components/surfaces";

export const NO_KEY: KeyChoice = { key: "", model: "" };

interface KeyFieldsProps {
  choice: KeyChoice;
  onChange: (choice: KeyChoice) => void;
  /** Says when the key may be left out; without it the key is required. */
  optional?: string;
}

/** A provider key, the models that it can pay for, and what its provider will be sent. */
export function KeyFields({ choice, onChange, optional }: KeyFieldsProps) {
  const destination = destinationOfKey(choice.key);
  const provider = destination === "nowhere" ? undefined : destination;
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
