// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

import "./IKvl.sol";

/// Fixed-term KVL staking. Each user holds a list of positions, named by their
/// index in that list; closing one shifts the later ones down by one, keeping
/// their order. Rewards are simple interest on the principal since the last
/// claim, paid from the KVL the pool holds beyond all principal.
contract KvlStaking {
    struct StakeInfo {
        uint256 amount;
        uint256 startTime;
        uint256 lockDays;
        uint256 apr;
        uint256 lastClaim;
    }

    /// The annual rate is in hundredths of a percent (800 means 8 %).
    uint256 private constant APR_DENOMINATOR = 10000;

    IKvl public immutable token;
    uint256 public totalStaked;
    mapping(address => StakeInfo[]) private positions;

    event Staked(address indexed user, uint256 stakeIndex, uint256 amount, uint256 lockDays, uint256 apr);
    event RewardClaimed(address indexed user, uint256 stakeIndex, uint256 reward);
    event Unstaked(address indexed user, uint256 stakeIndex, uint256 amount, uint256 reward);
    event TierUpgraded(address indexed user, uint256 stakeIndex, uint256 lockDays, uint256 apr);

    constructor(IKvl kvl) {
        token = kvl;
    }

    /// Zero for a lock period the pool does not offer.
    function aprForLock(uint256 lockDays) public pure returns (uint256) {
        if (lockDays == 30) return 800;
        if (lockDays == 90) return 1500;
        if (lockDays == 180) return 2500;
        if (lockDays == 365) return 4000;
        return 0;
    }

    function getStakes(address user) external view returns (StakeInfo[] memory) {
        return positions[user];
    }

    function pendingReward(address user, uint256 stakeIndex) public view returns (uint256) {
        StakeInfo storage position = _position(user, stakeIndex);
        return _accrued(position);
    }

    /// KVL held beyond every staker's principal: the only source of rewards.
    function rewardReserve() public view returns (uint256) {
        return token.balanceOf(address(this)) - totalStaked;
    }

    function stake(uint256 amount, uint256 lockDays) external {
        require(amount > 0, "amount is zero");
        uint256 apr = aprForLock(lockDays);
        require(apr != 0, "unsupported lock period");
        require(token.transferFrom(msg.sender, address(this), amount), "token transfer failed");
        totalStaked += amount;
        positions[msg.sender].push(StakeInfo(amount, block.timestamp, lockDays, apr, block.timestamp));
        emit Staked(msg.sender, positions[msg.sender].length - 1, amount, lockDays, apr);
    }

    function claimReward(uint256 stakeIndex) external {
        StakeInfo storage position = _position(msg.sender, stakeIndex);
        uint256 reward = _accrued(position);
        require(reward > 0, "no reward to claim");
        require(reward <= rewardReserve(), "reward reserve exhausted");
        position.lastClaim = block.timestamp;
        require(token.transfer(msg.sender, reward), "token transfer failed");
        emit RewardClaimed(msg.sender, stakeIndex, reward);
    }

    function unstake(uint256 stakeIndex) external {
        StakeInfo[] storage list = positions[msg.sender];
        StakeInfo storage position = _position(msg.sender, stakeIndex);
        require(block.timestamp >= position.startTime + position.lockDays * 1 days, "stake is still locked");
        uint256 amount = position.amount;
        // A short reserve must never trap the principal: pay what is there.
        uint256 reward = _accrued(position);
        uint256 reserve = rewardReserve();
        if (reward > reserve) reward = reserve;
        for (uint256 i = stakeIndex; i + 1 < list.length; i++) {
            list[i] = list[i + 1];
        }
        list.pop();
        totalStaked -= amount;
        require(token.transfer(msg.sender, amount + reward), "token transfer failed");
        emit Unstaked(msg.sender, stakeIndex, amount, reward);
    }

    /// Moves a position to a longer lock period from now on its start date;
    /// the reward earned at the old rate is paid out first.
    function upgradeTier(uint256 stakeIndex, uint256 newLockDays) external {
        StakeInfo storage position = _position(msg.sender, stakeIndex);
        uint256 apr = aprForLock(newLockDays);
        require(apr != 0, "unsupported lock period");
        require(newLockDays > position.lockDays, "lock period can only grow");
        uint256 reward = _accrued(position);
        require(reward <= rewardReserve(), "reward reserve exhausted");
        position.lastClaim = block.timestamp;
        position.lockDays = newLockDays;
        position.apr = apr;
        if (reward > 0) {
            require(token.transfer(msg.sender, reward), "token transfer failed");
            emit RewardClaimed(msg.sender, stakeIndex, reward);
        }
        emit TierUpgraded(msg.sender, stakeIndex, newLockDays, apr);
    }

    function _position(address user, uint256 stakeIndex) private view returns (StakeInfo storage) {
        require(stakeIndex < positions[user].length, "no such stake");
        return positions[user][stakeIndex];
    }

    function _accrued(StakeInfo storage position) private view returns (uint256) {
        uint256 elapsed = block.timestamp - position.lastClaim;
        return (position.amount * position.apr * elapsed) / (APR_DENOMINATOR * 365 days);
    }
}
