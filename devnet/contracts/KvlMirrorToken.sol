// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

import "./Erc20.sol";

/// Mirror of KVL on the second chain. Only its bridge creates and destroys
/// units, so the mirror supply always equals the KVL locked on the main chain
/// minus what is waiting to be released there.
contract KvlMirrorToken is Erc20 {
    address public immutable deployer;
    address public bridge;

    constructor() Erc20("KORVEL Mirror Token", "mKVL") {
        deployer = msg.sender;
    }

    /// The bridge is deployed after the token, so it is named once, afterwards.
    function setBridge(address newBridge) external {
        require(msg.sender == deployer, "only the deployer");
        require(bridge == address(0), "bridge already set");
        require(newBridge != address(0), "bridge is the zero address");
        bridge = newBridge;
    }

    function mint(address to, uint256 amount) external {
        require(msg.sender == bridge, "only the bridge");
        _mint(to, amount);
    }

    /// Burns from a holder who has approved the bridge for at least the amount.
    function burnFrom(address from, uint256 amount) external {
        require(msg.sender == bridge, "only the bridge");
        _spendAllowance(from, msg.sender, amount);
        _burn(from, amount);
    }
}
